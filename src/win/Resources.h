#pragma once

// Identifiers of the resources in Ombrelux.rc.
#define IDI_OMBRELUX 1
