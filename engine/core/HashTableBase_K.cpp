#include "engine/core/HashTableBase_K.h"

// The two kinds of the engine, built here once.
template class HashTableBase_K<Name_KHash_K>;
template class HashTableBase_K<S32Hash_K>;
