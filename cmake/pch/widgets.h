// Precompiled for every target that uses Qt Widgets: the Core set and the widget
// headers most files include.
#include "core.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
