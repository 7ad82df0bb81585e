#pragma once

#include <QString>

#include <vector>

namespace vdx {

struct Drive {
    QString rootPath;     // where its files start, e.g. "/media/usb" or "C:/"
    QString displayName;  // the volume's label, or its root path
    bool ready = false;   // mounted and readable
};

class DriveList {
public:
    virtual ~DriveList() = default;
    virtual std::vector<Drive> drives() const = 0;
};

// The mounted volumes (QStorageInfo).
class QtDriveList final : public DriveList {
public:
    std::vector<Drive> drives() const override;
};

} // namespace vdx
