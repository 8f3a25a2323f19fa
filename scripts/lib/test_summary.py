"""Prints the one summary line of a test run over the ctest results of every
stage (JUnit files written by ctest --output-junit) and the failed stages."""
import pathlib
import sys
import xml.etree.ElementTree as ElementTree

SKIP_MESSAGES = ("SKIP_REGULAR_EXPRESSION_MATCHED", "SKIP_RETURN_CODE", "Disabled")


def count(results: pathlib.Path):
    passed = failed = skipped = 0
    for junit in sorted(results.glob("*.xml")):
        for case in ElementTree.parse(junit).getroot().iter("testcase"):
            status = case.get("status")
            skip = case.find("skipped")
            if status == "run":
                passed += 1
            elif status in ("notrun", "disabled") and skip is not None and any(
                    skip.get("message", "").startswith(m) for m in SKIP_MESSAGES):
                skipped += 1
            else:
                # Failed, or could not run (a missing executable): ctest
                # counts both as failures.
                failed += 1
    return passed, failed, skipped


def main():
    results = pathlib.Path(sys.argv[1])
    passed, failed, skipped = count(results)
    line = f"{passed} passed, {failed} failed"
    if skipped:
        line += f", {skipped} skipped"
    stages_file = results / "failed-stages"
    stages = stages_file.read_text().split("\n") if stages_file.exists() else []
    stages = [s for s in stages if s]
    if stages:
        line += "; failed stage" + ("s" if len(stages) > 1 else "") + ": " + ", ".join(stages)
    print(line)


main()
