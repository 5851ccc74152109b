#include "platform/just_one.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::filesystem::path RuntimeFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return runtime;
    // Without a runtime folder, a per-user name in /tmp keeps users apart.
    return std::filesystem::temp_directory_path();
}

} // namespace

TJustOne::TJustOne(const std::string& programName)
{
    const std::filesystem::path lockFile =
        RuntimeFolder() / (programName + "." + std::to_string(getuid()) + ".lock");
    const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A lock file that cannot be made tells nothing about other instances:
    // run rather than refuse to start.
    if (fd < 0)
        return;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        anotherInstance_ = errno == EWOULDBLOCK;
        close(fd);
        return;
    }
    fd_ = fd;
}

TJustOne::~TJustOne()
{
    if (fd_ >= 0)
        close(fd_);
}

std::string TJustOne::ProgramFileName()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("tunovar") : self.filename().string();
}
