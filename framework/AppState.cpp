#include "AppState.h"

AppState& GetAppState() {
    static AppState state;
    return state;
}
