#include "presets/DurableFile.h"

#include <cerrno>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace durable_file
{
namespace fs = std::filesystem;

namespace
{
std::error_code errnoCode(int value)
{
    return { value, std::generic_category() };
}

#ifdef _WIN32
// Windows' error as the errno value of the same meaning, where there is one,
// so that callers judge errors alike on every platform.
std::error_code lastError()
{
    const DWORD error = GetLastError();
    switch (error)
    {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return errnoCode(EACCES);
    case ERROR_WRITE_PROTECT:
        return errnoCode(EROFS);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return errnoCode(ENOSPC);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return errnoCode(ENOENT);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return errnoCode(EEXIST);
    case ERROR_FILENAME_EXCED_RANGE:
        return errnoCode(ENAMETOOLONG);
    case ERROR_INVALID_NAME:
        return errnoCode(EINVAL);
    case ERROR_DIR_NOT_EMPTY:
        return errnoCode(ENOTEMPTY);
    default:
        return { static_cast<int>(error), std::system_category() };
    }
}

HANDLE handleOf(Handle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}
#else
std::error_code lastError()
{
    return errnoCode(errno != 0 ? errno : EIO);
}

// fsync, tried again when a signal interrupts it; errno tells why it failed.
bool flushed(int descriptor)
{
    int result = 0;
    do
    {
        errno = 0;
        result = ::fsync(descriptor);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}
#endif
} // namespace

#ifdef _WIN32
std::error_code FileCalls::create(const fs::path& file, Handle& handle)
{
    const HANDLE created = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE)
        return lastError();
    handle = reinterpret_cast<Handle>(created);
    return {};
}

std::error_code FileCalls::write(Handle handle, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(handleOf(handle), bytes, chunk, &written, nullptr))
            return lastError();
        if (written == 0)
            return errnoCode(EIO);
        bytes += written;
        size -= written;
    }
    return {};
}

std::error_code FileCalls::flush(Handle handle)
{
    return FlushFileBuffers(handleOf(handle)) ? std::error_code() : lastError();
}

std::error_code FileCalls::close(Handle handle)
{
    return CloseHandle(handleOf(handle)) ? std::error_code() : lastError();
}

std::error_code FileCalls::rename(const fs::path& from, const fs::path& to)
{
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? std::error_code()
                                                                                                   : lastError();
}

// MOVEFILE_WRITE_THROUGH has returned only once the move was on the disk,
// and Windows has no flush of a folder.
std::error_code FileCalls::flushFolder(const fs::path&)
{
    return {};
}
#else
std::error_code FileCalls::create(const fs::path& file, Handle& handle)
{
    int descriptor = -1;
    do
    {
        errno = 0;
        descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return lastError();
    handle = descriptor;
    return {};
}

std::error_code FileCalls::write(Handle handle, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        errno = 0;
        const ssize_t written = ::write(static_cast<int>(handle), bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return lastError();
        if (written == 0)
            return errnoCode(EIO);
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return {};
}

std::error_code FileCalls::flush(Handle handle)
{
    return flushed(static_cast<int>(handle)) ? std::error_code() : lastError();
}

// Closed also when interrupted (Linux frees the descriptor either way, and
// trying again could close another thread's new one).
std::error_code FileCalls::close(Handle handle)
{
    errno = 0;
    return ::close(static_cast<int>(handle)) == 0 || errno == EINTR ? std::error_code() : lastError();
}

std::error_code FileCalls::rename(const fs::path& from, const fs::path& to)
{
    errno = 0;
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
}

// File systems that cannot flush a folder (EINVAL) keep their entries on
// disk by themselves, or not at all; nothing more can be done there.
std::error_code FileCalls::flushFolder(const fs::path& folder)
{
    errno = 0;
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return lastError();
    const std::error_code error = flushed(descriptor) || errno == EINVAL ? std::error_code() : lastError();
    ::close(descriptor);
    return error;
}
#endif

#ifdef _WIN32
std::error_code checkWritable(const fs::path& target)
{
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {};
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? errnoCode(EACCES) : std::error_code();
}
#else
std::error_code checkWritable(const fs::path& target)
{
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    // Write permission for no one: made read-only to keep it, which binds
    // root too (the system would let root replace it, as Windows does not).
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return errnoCode(EACCES);
    // The effective ids and capabilities, as opening the file would judge them.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0)
        return {};
    switch (errno)
    {
    case EACCES:
    case EPERM:   // an immutable file
    case ETXTBSY: // a program running
        return errnoCode(EACCES);
    case EROFS:
        return errnoCode(EROFS);
    default:
        return {};
    }
}
#endif

FileCalls& systemCalls()
{
    static FileCalls calls;
    return calls;
}

std::error_code replace(FileCalls& calls, const fs::path& target, const fs::path& temporary, const void* data,
                        size_t size)
{
    Handle handle {};
    if (const std::error_code error = calls.create(temporary, handle))
        return error;

    std::error_code error = calls.write(handle, data, size);
    if (!error)
        error = calls.flush(handle);
    if (const std::error_code closing = calls.close(handle); closing && !error)
        error = closing;
    if (error)
        return error;

    if (const std::error_code renaming = calls.rename(temporary, target))
        return renaming;
    return calls.flushFolder(target.parent_path());
}
} // namespace durable_file
