#pragma once
// The page the pad shows after its pages were rebuilt from a list of item lines (an
// undo or redo in Quavoro sends the whole list of its step). Pure: no scene, no widgets.

#include <QStringList>
#include <QVector>

// before and after hold each page's item lines, page 1 first, in any order within a
// page; a page that only one of them holds counts as empty in the other. shown is the
// page shown before the rebuild. The result, from 1 to after's page count: the first
// page the list changed, when it changed pages that are still there but not the page
// shown; else the page shown, or the last page when the list removed it. A pad that
// held no item (as before the first list after linking) stays on the page shown.
int ScorellaPageAfterRebuild(const QVector<QStringList>& before, const QVector<QStringList>& after,
                             int shown);
