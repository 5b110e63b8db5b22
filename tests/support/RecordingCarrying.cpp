/*
 * Lets the recording carriable be created by factory and initialises its base class first.
 */
#include "tests/support/RecordingCarrying.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList RecordingCarrying::categories;

BaseObject_K* RecordingCarrying::NewObject() { return NewObjectOf<RecordingCarrying>(); }

void RecordingCarrying::InitClass() {
  Throwable_K::InitClass();
  RecordingCarrying temp;
}
