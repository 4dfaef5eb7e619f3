#pragma once
// Names of a song's working copy: the WAV in the Project folder that a saved project
// names in its audio_file_path line. A name is "free" when no regular non-empty file
// has it. Pure logic over the file system; GUI thread.

#include <QString>

// The working copy for a song opened from source. Only a path that comes from a
// project file and contains "-Copy0" is its own working copy; any other source gets
// projectFolder + "/" + its base name + "-Copy%06d.wav" with the first free n from 1,
// so a save never writes over the user's own file. Characters a project file cannot
// carry (double quote, line breaks) are replaced in the base name.
QString ChooseWorkingCopyPath(const QString& source, const QString& projectFolder,
                              bool bFromProjectFile);

// Whether a save of the project at projectPath may write workingCopy: the file is
// still free, or the project file already there names it. Otherwise it belongs to
// another project (an earlier Save As, another instance) and must be left alone.
bool IsOwnWorkingCopy(const QString& projectPath, const QString& workingCopy);

// The first free name beside workingCopy with its base name and the next numbers.
QString NextFreeWorkingCopyPath(const QString& workingCopy);

// The working copy of a project saved as projectPath: workingCopy itself when it lies
// in the project's folder, else the first free name there with its base name (numbers
// from 1). A project saved into another folder keeps its audio beside it, so a
// data folder that cannot be written does not stop the save.
QString WorkingCopyBeside(const QString& projectPath, const QString& workingCopy);
