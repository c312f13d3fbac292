#include "Quillforge/Runtime/Files/FileOperations.h"

#include <thread>

#if JUCE_WINDOWS
#include "Quillforge/Runtime/Files/WindowsHeader.h"
#else
#include <cstdio>
#endif

namespace Quillforge
{
namespace
{
class SystemFileOperations final : public FileOperations
{
public:
    ReplaceResult replace (const juce::File& replacement, const juce::File& target) override
    {
#if JUCE_WINDOWS
        // ReplaceFile keeps the target's attributes and security, as the framework's replace did.
        // It takes the target away before it renames the replacement, and when that rename fails
        // it reports one of two codes (the second only when given a backup name, which this never
        // does) and leaves the replacement under its own name: then the replacement is all that
        // is left of the file.
        constexpr DWORD unableToMoveReplacement = 1176, unableToMoveReplacement2 = 1177;
        if (ReplaceFileW (target.getFullPathName().toWideCharPointer(), replacement.getFullPathName().toWideCharPointer(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr) != 0)
            return ReplaceResult::replaced;
        const auto error = GetLastError();
        return error == unableToMoveReplacement || error == unableToMoveReplacement2 ? ReplaceResult::failedTargetGone
                                                                                     : ReplaceResult::failed;
#else
        // One step: a reader sees the old file or the new one.
        return std::rename (replacement.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0 ? ReplaceResult::replaced
                                                                                                                  : ReplaceResult::failed;
#endif
    }

    bool move (const juce::File& from, const juce::File& to) override
    {
#if JUCE_WINDOWS
        // No MOVEFILE_REPLACE_EXISTING: whatever appeared there meanwhile is not removed.
        return MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(), MOVEFILE_WRITE_THROUGH) !=
               0;
#else
        return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
#endif
    }

    void pause (std::chrono::milliseconds duration) override { std::this_thread::sleep_for (duration); }
};
} // namespace

FileOperations& systemFileOperations()
{
    static SystemFileOperations operations;
    return operations;
}
} // namespace Quillforge
