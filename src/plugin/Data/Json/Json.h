#pragma once

// The whole JSON document model: tokens, containers, values and errors.

#include "plugin/Data/Json/JArray.h"
#include "plugin/Data/Json/JCollection.h"
#include "plugin/Data/Json/JObject.h"
#include "plugin/Data/Json/JToken.h"
#include "plugin/Data/Json/JType.h"
#include "plugin/Data/Json/JValue.h"
#include "plugin/Data/Json/JsonException.h"
