// Port access to the VGA graphics controller, where the processor has port instructions.
#include "gr/vga_ports.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define GR_HAVE_PORTS 1
#endif

namespace {
constexpr unsigned short GraphicsIndexPort = 0x3CE; // the data port 0x3CF follows it
}

bool GrVgaHardware::open() {
#ifdef GR_HAVE_PORTS
    return ioperm(GraphicsIndexPort, 2, 1) == 0;
#else
    return false;
#endif
}

void GrVgaHardware::setRegister(uint8_t index, uint8_t value) {
#ifdef GR_HAVE_PORTS
    // Index in the low byte, value in the high byte: both registers in one write.
    outw(uint16_t((value << 8) | index), GraphicsIndexPort);
#else
    (void)index;
    (void)value;
#endif
}
