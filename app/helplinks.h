#pragma once
// The project's web addresses for help. Our own pages, fixed at build time.

#define QUAVORO_HOME_PAGE "https://quavoro.example.org/"
#define QUAVORO_TRAINING_PAGE "https://quavoro.example.org/video/training.html"
#define QUAVORO_HELP_DESK_PAGE "https://help.quavoro.example.org/"
