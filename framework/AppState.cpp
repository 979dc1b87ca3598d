#include "AppState.h"

AppState& GetAppState() {
    static AppState state;
    return state;
}

int& GetAnimationSpeed() {
    static int speed = 30;
    return speed;
}
