// Module entry point; replaced by the VST 2 wrapper.
