// A plug-in module that brings the loading process down in its entry point, as a broken plug-in
// does: the scan's start log must name it afterwards.

extern "C" __attribute__((visibility("default"))) void* VSTPluginMain(void*)
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return nullptr;
}
