#include "platform/net/net.h"
