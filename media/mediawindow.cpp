// The main window's converter runs: thin forwards that make the window the dialogs' parent.
#include "app/quavoro3dlg.h"

#include "media/converterruns.h"
#include "media/songbusy.h"

bool CQuavoro3Dlg::ImportVideoFileToWAV(const QString& csSource, const QString& csDest,
                                        const std::function<void(const QString&)>& writing) {
    SongBusyScope busy(m_nSongBusy);
    return media::ImportVideoFileToWAV(this, csSource, csDest, writing);
}

bool CQuavoro3Dlg::ExportWavFileToAny(const QString& csSource, const QString& csDest,
                                      const QString& csOptions) {
    return media::ExportWavFileToAny(this, csSource, csDest, csOptions);
}
