/*
 * Construction and destruction are defaulted; members initialise themselves.
 */
#include "controls/knob/ZQ_SliderMain.h"

ZQ_SliderMain::ZQ_SliderMain() = default;

ZQ_SliderMain::~ZQ_SliderMain() = default;
