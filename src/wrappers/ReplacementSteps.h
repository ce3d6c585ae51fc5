#pragma once

/*  The steps of replacing a user file (SafeFileWriter, FreedesktopTrash), named so that a test
    can stop a replacement at any of them, as an error of the file system or a crash would.
    Nothing but tests sets the hook; without it every step simply goes on.
*/
struct ReplacementSteps
{
    enum class Step
    {
        newVersionWritten,  // the new version is written and checked under a hidden temporary name
        trashRecordWritten, // the old version's restore record is in the trash, its second name not yet
        copyWritten,        // a copy of the old version (in the trash or as ".bak") is written, not yet named
        oldVersionKept,     // the old version has its second name (trash or ".bak"); the name still holds it
        newVersionInPlace   // the one rename has put the new version under the name
    };

    // Called at each step when set; false makes the step fail.
    using Hook = bool (*) (Step);
    static inline Hook hook = nullptr;

    static bool reached (Step step) { return hook == nullptr || hook (step); }
};
