// The wiper's entry.
#include "wiper/wiper_main.h"

int main(int argc, char** argv) {
    return runWiper(argc, argv);
}
