// Project files on disk: reading one whole before anything of the open
// project changes, and writing one so that a failure or a crash never loses
// the previous file (temporary file in the same folder, flush, rename).
#pragma once

#include "ProjectFile.h"

#include <cstddef>
#include <functional>
#include <string>

// The steps of a safe write, for tests that make one of them fail.
enum class SafeWriteStep
{
    Open,
    Write,
    Flush,
    Rename
};
// Returns true to make that step fail (tests only; null in the program).
void SetSafeWriteFaultHook(std::function<bool(SafeWriteStep)> hook);

// Writes bytes to path through a temporary file in the same folder.
bool WriteFileSafely(const std::string& path, const void* data, std::size_t size, std::string& error);
// A byte copy of an existing file, written safely; keeps the source's modification time.
bool CopyFileSafely(const std::string& from, const std::string& to, std::string& error);

// The folder of a path ("." for a bare name, "/" at the root) and its last component.
std::string FolderOfPath(const std::string& path);
std::string FileNameOfPath(const std::string& path);

// ".plv10" project kinds by extension (compared without case).
bool IsProjectFile(const std::string& path);
bool IsProjectTemplateFile(const std::string& path);
// "Song.plv10" -> "Songbackup.plv10" (the copy kept while a save runs).
std::string SafetyCopyPath(const std::string& projectPath);

// Serialises the project into a "PLC3" form.
bool SerializeProject(CProjectFileData& project, std::vector<BYTE>& bytes, std::string& error);
// Writes the project file: safety copy of the old file, safe write, then the
// safety copy is removed. On failure the old file and the safety copy stay.
bool SaveProjectFile(const std::string& path, CProjectFileData& project, std::string& error);
// Reads a project file ("PLC3"/"PLLE" or the old "sess" form) into out.
bool LoadProjectFile(const std::string& path, IProjectTrackFactory* factory, CProjectFileData& out, std::string& error);
// The same from bytes in memory (size bounds every length).
bool LoadProjectBytes(const BYTE* data, std::size_t size, IProjectTrackFactory* factory, CProjectFileData& out,
                      std::string& error);
