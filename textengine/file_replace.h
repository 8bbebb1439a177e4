// The system side of saving a file so that the user's file survives: where a
// save must write (through symbolic links), whether that is a file a save
// may replace, and putting a fully written temporary file in its place.
// Errors are errno values, or kNotRegularFile.
#pragma once

#include <string>

// The save target is a device, a pipe or another thing that is no file.
constexpr int kNotRegularFile = 0x7001;
// A save asked for in an encoding the codec does not know.
constexpr int kUnknownEncoding = 0x7002;

struct SaveTarget {
    std::u16string path;  // the file to write: the end of any symbolic links
    bool exists = false;
    bool hardLinked = false;  // other names share its contents
};

// Follows symbolic links from path to the file a save must write, and
// refuses (returning the error) a folder or anything that is not a regular
// file. 0 on success.
int ResolveSaveTarget(const std::u16string& path, SaveTarget& target);

// Puts the closed file temp in place of target, keeping what the system
// keeps of the target (permissions; on Windows attributes, security and
// creation time through ReplaceFileW, with a plain rename only where that
// fails). 0 on success; on failure the target is as it was.
int ReplaceWithTemp(const std::u16string& temp, const SaveTarget& target);

// Copies the closed file temp over the contents of target, which keeps its
// identity and so every hard link to it. When the file grows, the new
// text's tail is written past the old end and put on disk first: that takes
// the room the file needs on every file system (a file merely made longer
// may take none), and when the room cannot be had the old length is put
// back, the old text untouched. 0 on success; touched tells whether a
// failure came after the target's old contents were changed.
int OverwriteFromTemp(const std::u16string& temp, const SaveTarget& target, bool* touched = nullptr);

// What an in-place save did with the copies of a whole text beside the file.
struct InPlaceSaveCopies {
    // A copy an earlier cut save had left under the copy's name, found by
    // this save and moved to this name of its own; empty when none.
    std::u16string setAside;
    // After a failure that left the file partly written: the copy that
    // holds the whole new text, left where the next open finds it.
    std::u16string whole;
};

// A save in place of the file saved under name (target) from the complete,
// closed file temp, made beside name. The whole new text is first put under
// InPlaceSaveCopyPath(name) and stays there until the target has been
// overwritten and flushed: a save cut off half way (the program killed, the
// machine stopped) leaves the file part new, part old, and the copy for the
// next open to find. temp is gone afterwards, whatever the outcome. The copy
// is removed on success and after a failure that left the target as it
// was; it stays only when a failure came after the target was changed
// (copies->whole then names it). While the save runs the copy is held open
// so that others see it in use. A copy still under that
// name from an earlier cut save is moved aside (copies->setAside); one in
// use by another save fails this save with EACCES.
int SaveInPlace(const std::u16string& temp, const std::u16string& name, const SaveTarget& target,
                InPlaceSaveCopies* copies = nullptr);

// Where an in-place save of path keeps the whole new text while the file
// is overwritten: beside path, under a name made from path's name alone, so
// that finding it costs an open one look-up. Always "~wdsave." or
// "~wdsave-" and ending in ".tmp".
std::u16string InPlaceSaveCopyPath(const std::u16string& path);

// At an open of path: the whole text an in-place save of path left when it
// was cut off, moved to a name of its own so that it is told of once and a
// later save never takes it for its own; returns that name (or the copy's
// present one when it cannot be moved), empty when there is none. A copy
// that a save under way holds open is no cut save's: nothing is returned.
// The names copies are moved to end in ".tmp.<number>", which no file's
// copy can have.
std::u16string TakeCutSaveCopy(const std::u16string& path);

// For tests: called after each block an in-place save has written over its
// target (the tail that takes the room first, then the rest) with the bytes
// written so far; false fails the save there as a failed write would.
using InPlaceWriteProbe = bool (*)(long long written, long long total);
InPlaceWriteProbe SetInPlaceWriteProbe(InPlaceWriteProbe probe);
