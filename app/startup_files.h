// What the editor does at start-up with the files of its command line:
// hand them to a running editor (single-instance mode, or a file another
// editor already shows) or open them here, and set the working folder.
#pragma once

#include <windows.h>

#include <string>

// The application's side: opening a file, and a new empty file under a name.
class CStartupFileHost {
public:
    virtual ~CStartupFileHost() = default;
    // False when the file could not be opened (the user has been told).
    virtual bool OpenDocumentFile(const std::wstring& path) = 0;
    // After a false OpenDocumentFile: the user stopped the file's read, so
    // it is only left out.
    virtual bool OpenWasStopped() const { return false; }
    // A new empty, shown file that will be saved under path.
    virtual bool NewDocumentWithPath(const std::wstring& path) = 0;
};

// Name of the mutex that marks the running editor in single-instance mode.
inline constexpr wchar_t kSingleInstanceMutexName[] = L"UNIQUE_STRING_WENDREL";

// True to go on with start-up. In single-instance mode the first editor
// keeps the mutex (returned in mutex; close it at exit); a later one hands
// its files to the running editor, brings it forward and returns false. It
// never starts another process: when the running editor's view does not
// appear within the retry time, the files it did not take open here.
bool CheckSingleInstance(bool singleInstanceMode, const std::wstring& arguments, HANDLE& mutex);

// The checks a named file gets when it is no existing file: a name of at
// most 250 characters in a folder that exists (it then opens as a new empty
// file of that name). Empty when it may open, else the text telling why not.
std::wstring NamedFileProblem(const std::wstring& path);

enum class StartupFiles {
    Stop,     // end start-up: the command line was refused, a file failed, or all went elsewhere
    NewFile,  // no file named: start with a new untitled file
    Opened,   // the named files are open here; nothing more to create
};

// Opens the named files here, except those another editor already shows
// (when nothing is left here, the last of them is activated there and
// start-up stops). A file whose read the user stopped is left out; when
// every file was, start-up goes on with a new untitled file. Then sets the working folder: "/d", else initialDir when
// no file was named.
StartupFiles ProcessCommandLine(const std::wstring& arguments, CStartupFileHost& host, const std::wstring& initialDir);
