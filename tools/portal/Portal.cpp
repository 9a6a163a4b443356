#include "Portal.h"
