#pragma once
// Symbol export of the shared platform library: every symbol not marked is hidden.
#define TAVIX_PLATFORM_API __attribute__((visibility("default")))
