#pragma once
// Symbol export of the day bar control library: only its classes and entry points.
#define CHRONOSEL_API __attribute__((visibility("default")))
