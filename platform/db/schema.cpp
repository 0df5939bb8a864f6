#include "platform/db/schema.h"
