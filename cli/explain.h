// The working's texts are part of the plant-list core, which korvel-calc and the page share.
#pragma once

#include "plant/explain.h"
