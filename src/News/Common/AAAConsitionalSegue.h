#pragma once

#include "UI/StoryboardSegue.h"

// The embedding segue: the source screen takes the destination as a child screen whose view fills the
// source's view. Register it as the performer of a segue:
//
//   Storyboard::registerSegue("MineViewController", "list", factory, AAAConsitionalSegue::performer());
class AAAConsitionalSegue
{
public:
    AAAConsitionalSegue() = delete;

    static void perform(StoryboardSegue &segue);
    static StoryboardSegue::Performer performer() { return &AAAConsitionalSegue::perform; }
};
