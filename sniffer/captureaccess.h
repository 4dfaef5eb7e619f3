#pragma once
// Whether this process may capture. Linux has no capture devices to open up: capture
// needs CAP_NET_RAW (root, or the capability set on the program by an administrator).
// Quavoro never changes a system permission itself.

#include <QString>

// 0 when at least one listed interface opens for capture. Otherwise 1, and `refusal`
// (when given) says which interfaces could not be opened and how capture is granted.
int RequestAuthorization(QString* refusal = nullptr);
