# Link with lld where it is installed (scripts/setup installs it): the build
# links a score of test programs and the fuzz targets against large static
# libraries, and lld does each in well under half the time of the default linker.
find_program(KIV_LLD ld.lld)
if(KIV_LLD)
  add_link_options(-fuse-ld=lld)
  message(STATUS "Linking with ${KIV_LLD}")
endif()
