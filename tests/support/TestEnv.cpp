#include "tests/support/TestEnv.h"
