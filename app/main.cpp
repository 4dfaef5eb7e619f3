#include "app/programmain.h"

int main(int argc, char** argv) {
    return RunQuavoro(argc, argv);
}
