/*
 * Builds device paths by number; the doubled backslashes make 3 end as \\.\TolvUsbDrvDevice3.
 */
#include "link/driver.h"

namespace pellam {

std::string Brask10Path(int deviceNumber) {
    return "\\\\.\\TolvUsbDrvDevice" + std::to_string(deviceNumber);
}

std::string Brask20Path(int deviceNumber) {
    return "\\\\.\\TolvUsb2Device" + std::to_string(deviceNumber);
}

}  // namespace pellam
