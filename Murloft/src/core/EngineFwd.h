// The engine's classes that the game's headers name only through pointers and references, declared
// once. A header that needs no more than their names includes this instead of the engine's headers.
#pragma once

class C3DContainer;
class C3DContainerText;
class C3DObject;
class C3DObjectModifier;
class C3DObjectRaw;
class C3DTexture;
class CParameters;
class CStream;
class StringsRaw;
struct WorldData;
