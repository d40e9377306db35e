/*
 * Gives every caller one shared screenless instance, built on first call.
 */
#include "scale/TransferShow.h"

TransferShow& TransferShow::headless() {
    static TransferShow none;
    return none;
}
