#pragma once

// Identifiers of the resources in cmake/WindowsResources.rc.in.
#define IDI_OMBRELUX 1
