// FXSettings: named sections of key/value texts, read from and written to settings files, with
// typed reads and writes.
//
// A settings file is 8-bit text:
//
//     [SECTION NAME]
//     KEY=value
//     OTHER KEY="quoted value with \t escapes, \x41 hex bytes and raw UTF-8"
//
// Section and key names are case-insensitive and are written in upper case. Each value carries
// the dictionary's mark: TRUE for values that belong in the user's own file (read from it, or
// written by the program), FALSE for values read from shared files; only marked values are
// written back.
//
// All file access goes through the six file operations, so a subclass can keep its settings
// elsewhere.
#pragma once

#include "toolkit/FXDict.h"
#include "toolkit/fxdefs.h"

#include <string>

class FXStringDict;

class FXSettings : public FXDict {
public:
    FXSettings();
    ~FXSettings() override;

    // Reads the file into the store; FALSE only when it cannot be opened. Bad lines are reported
    // with fxwarning and skipped.
    FXbool parseFile(const FXWString& filename, FXbool mark);
    // Writes every section that holds marked values; FALSE when the file cannot be opened or a
    // write to it fails. A store without sections opens no file and gives TRUE.
    FXbool unparseFile(const FXWString& filename);

    FXWString readStringEntry(const FXWString& section, const FXWString& key, const FXWString& def = FXWString());
    FXint readIntEntry(const FXWString& section, const FXWString& key, FXint def = 0);
    FXuint readUnsignedEntry(const FXWString& section, const FXWString& key, FXuint def = 0);
    FXdouble readRealEntry(const FXWString& section, const FXWString& key, FXdouble def = 0.0);
    FXColor readColorEntry(const FXWString& section, const FXWString& key, FXColor def = 0);

    FXbool writeStringEntry(const FXWString& section, const FXWString& key, const FXWString& value);
    FXbool writeIntEntry(const FXWString& section, const FXWString& key, FXint value);
    FXbool writeUnsignedEntry(const FXWString& section, const FXWString& key, FXuint value);
    FXbool writeRealEntry(const FXWString& section, const FXWString& key, FXdouble value);
    FXbool writeColorEntry(const FXWString& section, const FXWString& key, FXColor value);

    FXbool deleteEntry(const FXWString& section, const FXWString& key);
    FXbool deleteSection(const FXWString& section);
    FXbool clear();
    FXbool existingSection(const FXWString& section);
    FXbool existingEntry(const FXWString& section, const FXWString& key);

    FXbool isModified() const { return modified_; }
    void setModified(FXbool modified = TRUE) { modified_ = modified; }

    // The section's dictionary, or null.
    FXStringDict* findSection(const FXWString& section) const;

    // A value as it is written after "KEY=": plain, or quoted with escapes.
    static std::string escapeValue(const FXWString& value);
    // A name in the default code page, as messages and the file's section and key names show it.
    static std::string narrowName(const FXWString& name);

protected:
    void* createData(const void* data) override;
    void deleteData(void* data) override;

    // The file operations. The handle is whatever the subclass keeps for an open file (a FILE*
    // here).
    virtual void openRead(void*& handle, const FXWString& filename);
    virtual void openWrite(void*& handle, const FXWString& filename);
    // One line (or the first size - 1 bytes of it), NUL-terminated, its line end kept when it
    // fits; FALSE at the end.
    virtual FXbool readLine(char* buffer, FXint size, void* handle);
    // readLine's work over any source of bytes: next answers the handle's next byte, or -1 at the
    // end or on an error. A NUL byte, which only damage puts into a text file, ends what the line
    // says but not the line: the rest of it up to its line end is passed over, so the next line is
    // still read as one of its own. With dropReturns, carriage returns never stay in the line.
    static FXbool takeLine(char* buffer, FXint size, void* handle, int (*next)(void* handle),
                           FXbool dropReturns);
    // FALSE when anything written to the file was lost.
    virtual FXbool closeFile(void* handle, FXbool reading);
    virtual void writeText(const char* text, void* handle);
    virtual void writeNewline(void* handle);

private:
    void parseLine(const std::string& line, FXStringDict*& section, const char* file, FXint number,
                   FXbool mark);
    FXStringDict* insertSection(const char* operation, const FXWString& section, const FXWString* key);
    FXbool writeEntry(const char* operation, const FXWString& section, const FXWString& key,
                      const FXWString& value);

    FXbool modified_ = FALSE;
};
