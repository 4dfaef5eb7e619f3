#pragma once
// The open dialog's preview player and filter texts. GUI thread only.

#include "app/quavoro3dlg.h"

#include <QString>

class QuavoroBasicPlayer;

// The preview player: exists only while an open dialog runs (null otherwise).
extern QuavoroBasicPlayer* g_pqvbp;

// The filter lists the open dialog offers for a type, ";;"-separated and ending ";;".
QString OpenFileDialogFilter(EFileType type);
