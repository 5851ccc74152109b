#include "platform/media/device_table.h"

#include "platform/errors.h"

std::unique_ptr<MediaDevice> CreateDevice(const QString&, TMPDeviceTypes, const DeviceSettings&)
{
    throw EMCIDeviceError(QStringLiteral("Unknown error code"));
}
