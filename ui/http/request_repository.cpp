#include "http/request_repository.h"
