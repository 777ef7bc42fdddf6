// Replacing a file so that a power cut or a crash at any moment leaves either
// the old file or the new one whole, never a file of that name without its
// data: the new bytes are written to a temporary file beside the target,
// flushed to the device, the file closed, renamed over the target in one
// step, and then the folder flushed, so that the rename itself is on disk.
//
// Each step is one call of FileCalls, whose own bodies are the system's
// calls (POSIX open, write, fsync, close, rename and an fsync of the folder;
// on Windows CreateFileW, WriteFile, FlushFileBuffers, CloseHandle and
// MoveFileExW with MOVEFILE_WRITE_THROUGH, which already flushes the
// folder's entry). A test derives from it to note the calls or make one fail.
//
// Errors are std::error_code values of the generic category (errno values),
// Windows' own errors translated where there is an equal one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace durable_file
{
using Handle = std::intptr_t; // a file descriptor, or a Windows HANDLE

class FileCalls
{
public:
    virtual ~FileCalls() = default;

    // A new file for writing; fails when one of that name exists.
    virtual std::error_code create(const std::filesystem::path& file, Handle& handle);
    // All the bytes, or an error.
    virtual std::error_code write(Handle handle, const void* data, size_t size);
    // The file's data and size on the device, not only in the system's cache.
    virtual std::error_code flush(Handle handle);
    virtual std::error_code close(Handle handle);
    // In one step, replacing a file of the new name.
    virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // The folder's entries (the rename) on the device.
    virtual std::error_code flushFolder(const std::filesystem::path& folder);
};

// The system's own calls.
FileCalls& systemCalls();

// Whether the user may write the file at target, asked before it is
// replaced: a rename replaces a file whatever its mode (on Linux), so a file
// its owner has made read-only would be lost. No error when nothing is
// there, when it is no regular file (the replacing itself judges those) or
// when the user may write it; otherwise permission_denied or
// read_only_file_system. A read-only file is refused to every user, root
// included: on Linux one with write permission for no one, on Windows one
// with the read-only attribute. A file that is writable for someone is
// judged as the system judges the calling thread (its effective ids and
// capabilities).
std::error_code checkWritable(const std::filesystem::path& target);

// Writes data to temporary (which must not exist, in target's folder),
// flushes and closes it, renames it over target and flushes the folder, in
// that order, stopping at the first step that fails (a file created is
// always closed). A failure before the rename leaves target as it was and
// temporary for the caller to delete; a failure of the folder's flush comes
// after target has been replaced.
std::error_code replace(FileCalls& calls, const std::filesystem::path& target, const std::filesystem::path& temporary,
                        const void* data, size_t size);
} // namespace durable_file
