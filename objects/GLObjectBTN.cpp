#include "GLObjectBTN.h"

CGLObjectBTN::CGLObjectBTN(IChildView* ownerView) : CGLObjectStandIn(L"BTN ", ownerView) {}
