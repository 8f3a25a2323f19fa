// Entry of the App library; the host program loads it and calls kivAppMain.
// (Filled in by the user-interface start-up.)
