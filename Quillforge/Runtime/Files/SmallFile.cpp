#include "Quillforge/Runtime/Files/SmallFile.h"

#if JUCE_WINDOWS
#include "Quillforge/Runtime/Files/WindowsHeader.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Quillforge
{
namespace
{
using Status = SmallFileRead::Status;

constexpr size_t kChunkBytes = 4096;

// The next read's size: never past one byte over the limit, which is enough to tell that a file
// grew beyond it while it was read.
size_t nextReadSize (const juce::MemoryBlock& bytes, size_t maximumBytes)
{
    return juce::jmin (kChunkBytes, maximumBytes + 1 - bytes.getSize());
}

#if JUCE_WINDOWS
// Windows has no named pipes among its files, but a path can still name a folder, a device (the
// reserved names, such as NUL, in any folder), a link to one of them or a link to nothing.
// Sharing everything keeps a reader from making a writer's replace fail.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Handle
{
    explicit Handle (HANDLE h) : handle (h) {}
    ~Handle()
    {
        if (isOpen())
            CloseHandle (handle);
    }
    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE handle;
    JUCE_DECLARE_NON_COPYABLE (Handle)
};

bool isGone (DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A handle's file is a regular file: on disk and not a folder.
bool isRegular (HANDLE handle, BY_HANDLE_FILE_INFORMATION& info)
{
    return GetFileType (handle) == FILE_TYPE_DISK && GetFileInformationByHandle (handle, &info) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
#else
struct Descriptor
{
    explicit Descriptor (int d) : fd (d) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    int fd;
    JUCE_DECLARE_NON_COPYABLE (Descriptor)
};

bool isGone (int error) { return error == ENOENT || error == ENOTDIR; }
#endif
} // namespace

PathKind kindOf (const juce::File& file)
{
#if JUCE_WINDOWS
    const auto path = file.getFullPathName();
    // Only the attributes are asked for, and the flag lets a folder open too, so this never fails
    // for want of rights and links are followed to what they name.
    const Handle handle (CreateFileW (path.toWideCharPointer(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (! handle.isOpen())
    {
        // A link to nothing is the user's, not an empty place.
        const bool gone = isGone (GetLastError()) && GetFileAttributesW (path.toWideCharPointer()) == INVALID_FILE_ATTRIBUTES;
        return gone ? PathKind::missing : PathKind::other;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    return isRegular (handle.handle, info) ? PathKind::regularFile : PathKind::other;
#else
    const auto path = file.getFullPathName().toRawUTF8();
    struct stat info = {};
    if (::stat (path, &info) == 0)
        return S_ISREG (info.st_mode) ? PathKind::regularFile : PathKind::other;
    // A link to nothing is the user's, not an empty place.
    const bool gone = isGone (errno) && ::lstat (path, &info) != 0;
    return gone ? PathKind::missing : PathKind::other;
#endif
}

SmallFileRead readSmallRegularFile (const juce::File& file, size_t maximumBytes)
{
    SmallFileRead result;
    auto finish = [&result] (Status status)
    {
        result.status = status;
        if (status != Status::read)
            result.bytes.reset();
        return std::move (result);
    };

    // Looked at first, so that a pipe or a device is never even opened.
    switch (kindOf (file))
    {
        case PathKind::missing: return finish (Status::missing);
        case PathKind::other: return finish (Status::notRegular);
        case PathKind::regularFile: break;
    }

#if JUCE_WINDOWS
    // What was looked at may have been swapped since: the opened file is checked again.
    const Handle handle (CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (! handle.isOpen())
        return finish (isGone (GetLastError()) ? Status::missing : Status::unreadable);
    BY_HANDLE_FILE_INFORMATION info {};
    if (! isRegular (handle.handle, info))
        return finish (Status::notRegular);
    if (info.nFileSizeHigh != 0 || (size_t) info.nFileSizeLow > maximumBytes)
        return finish (Status::tooLarge);

    char chunk[kChunkBytes];
    for (;;)
    {
        DWORD got = 0;
        if (ReadFile (handle.handle, chunk, (DWORD) nextReadSize (result.bytes, maximumBytes), &got, nullptr) == 0)
            return finish (Status::unreadable);
        if (got == 0)
            break;
        result.bytes.append (chunk, got);
        if (result.bytes.getSize() > maximumBytes)
            return finish (Status::tooLarge);
    }
#else
    // What was looked at may have been swapped since: the opened file is checked again. Without
    // O_NONBLOCK, opening a pipe waits for a writer; with it, it returns at once.
    const Descriptor descriptor (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (descriptor.fd < 0)
        return finish (isGone (errno) ? Status::missing : Status::unreadable);
    struct stat info = {};
    if (::fstat (descriptor.fd, &info) != 0)
        return finish (Status::unreadable);
    if (! S_ISREG (info.st_mode))
        return finish (Status::notRegular);
    if (info.st_size < 0 || (unsigned long long) info.st_size > maximumBytes)
        return finish (Status::tooLarge);

    char chunk[kChunkBytes];
    for (;;)
    {
        const auto got = ::read (descriptor.fd, chunk, nextReadSize (result.bytes, maximumBytes));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return finish (Status::unreadable);
        if (got == 0)
            break;
        result.bytes.append (chunk, (size_t) got);
        if (result.bytes.getSize() > maximumBytes)
            return finish (Status::tooLarge);
    }
#endif
    return finish (Status::read);
}
} // namespace Quillforge
