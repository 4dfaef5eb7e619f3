#pragma once
// Between the project file's records and the waveform view's marker and loop
// models. Pure logic; GUI thread (the models are GUI-thread objects).

#include "project/projectfile.h"

class CWaveDisplayMarkers;
class CWaveDisplayLoops;

// Adds a marker read from a project file through the models' loading path (saved
// markers come back where they were saved). False when the model refuses it.
bool LoadProjectMarker(CWaveDisplayMarkers& markers, const CProjectMarker& marker);

// Adds a loop read from a project file whole or not at all: its end is snapped to
// the song's length (the "%f" form of an end at the song's end), then the loading
// path takes it when 0 <= start < end and it overlaps no other loop. A refused loop
// leaves nothing behind that could join the next one. False when refused.
bool LoadProjectLoop(CWaveDisplayLoops& loops, const CProjectLoop& loop, double dSongLength);

// Fills state's markers and complete loops from the models, in their order; the
// pending half loop and the pass counts are not stored.
void AddModelsToProjectState(CProjectState& state, const CWaveDisplayMarkers& markers,
                             const CWaveDisplayLoops& loops);
