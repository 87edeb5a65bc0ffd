#pragma once
// Owns one POSIX file descriptor: closed when the owner goes.

#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

class TyaFileDescriptor
{
public:
    TyaFileDescriptor() = default;
    explicit TyaFileDescriptor(int fd) : FFd(fd) {}
    ~TyaFileDescriptor() { Close(); }
    TyaFileDescriptor(TyaFileDescriptor &&other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
    TyaFileDescriptor &operator=(TyaFileDescriptor &&other) noexcept
    {
        if (this != &other) {
            Close();
            FFd = std::exchange(other.FFd, -1);
        }
        return *this;
    }
    TyaFileDescriptor(const TyaFileDescriptor &) = delete;
    TyaFileDescriptor &operator=(const TyaFileDescriptor &) = delete;

    int Get() const { return FFd; }
    // Hands the descriptor to a caller that closes it itself.
    int Release() { return std::exchange(FFd, -1); }
    explicit operator bool() const { return FFd >= 0; }

    // False (errno set) when the close reports a failed write.
    bool Close()
    {
        if (FFd < 0)
            return true;
        const int rc = ::close(std::exchange(FFd, -1));
        return rc == 0 || errno == EINTR;
    }

    // Another descriptor of the same open file (invalid when this one is,
    // or when none can be made).
    TyaFileDescriptor Duplicate() const { return TyaFileDescriptor(FFd >= 0 ? ::fcntl(FFd, F_DUPFD_CLOEXEC, 0) : -1); }

    // Every byte at the file's position (offset < 0) or at offset.
    bool WriteAll(const char *data, qint64 count, qint64 offset = -1) const
    {
        while (count > 0) {
            const ssize_t n = offset < 0 ? ::write(FFd, data, size_t(count))
                                         : ::pwrite(FFd, data, size_t(count), off_t(offset));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (n == 0) {
                errno = EIO;
                return false;
            }
            data += n;
            count -= n;
            if (offset >= 0)
                offset += n;
        }
        return true;
    }

private:
    int FFd = -1;
};
