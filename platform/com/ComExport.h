#pragma once
// Symbol export of the component library: every symbol not marked is hidden.
#define TAVIX_COM_API __attribute__((visibility("default")))
