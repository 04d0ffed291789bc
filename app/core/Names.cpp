// The one definition of every page and hook name.
#define VIGIL_NAMES_DEFINE
#include "Names.h"
