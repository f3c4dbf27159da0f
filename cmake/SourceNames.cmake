# Exceptions name the code that threw them by its path below the source root, without
# extension (vardun/com/SourceName.h). These files moved to other folders; each keeps the
# name it had, which messages, logs and tests show: its own -fmacro-prefix-map, set on the
# source alone, comes after the root's and wins for that file. The compiler may see the
# path as given or relative to the build folder (ccache's base_dir), so both are mapped.
# ccache leaves prefix maps out of its hash, so an object built before a file's map existed
# would be reused with the path name; the unused definition carries the name into the hash.
file(RELATIVE_PATH corvane_source_from_build "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
string(REGEX REPLACE "/$" "" corvane_source_from_build "${corvane_source_from_build}")
function(corvane_source_name file name)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/${file} APPEND PROPERTY COMPILE_OPTIONS
    -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/${file}=${name}
    -fmacro-prefix-map=${corvane_source_from_build}/${file}=${name})
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/${file} APPEND PROPERTY COMPILE_DEFINITIONS
    CORVANE_KEPT_SOURCE_NAME=${name})
endfunction()
corvane_source_name(gui/components/browsers/KelMainBrowserCtrl.cpp gui/components/KelMainBrowserCtrl.cpp)
corvane_source_name(gui/components/circuit/ui/svg/KelSvgIOUI.cpp gui/components/ui/KelSvgIOUI.cpp)
corvane_source_name(gui/components/circuit/view/BgPane.cpp gui/components/BgPane.cpp)
corvane_source_name(gui/components/circuit/view/KelCircuidView.cpp gui/components/KelCircuidView.cpp)
corvane_source_name(gui/components/circuit/view/KelComponentFactory.cpp gui/components/KelComponentFactory.cpp)
corvane_source_name(plugin/instance/CorvanePlug.cpp processing/CorvanePlug.cpp)
corvane_source_name(processing/collection/PluginCollection.cpp com/PluginCollection.cpp)
corvane_source_name(processing/concreteAdapter/switches/ChannelCount.cpp processing/concreteAdapter/ChannelCount.cpp)
corvane_source_name(processing/concreteAdapter/switches/InputStep.cpp processing/concreteAdapter/InputStep.cpp)
corvane_source_name(processing/concreteAdapter/switches/InputSwitch.cpp processing/concreteAdapter/InputSwitch.cpp)
corvane_source_name(processing/concreteAdapter/switches/OutputStep.cpp processing/concreteAdapter/OutputStep.cpp)
corvane_source_name(processing/concreteAdapter/switches/OutputSwitch.cpp processing/concreteAdapter/OutputSwitch.cpp)
corvane_source_name(processing/concreteAdapter/switches/Step.cpp processing/concreteAdapter/Step.cpp)
corvane_source_name(processing/concreteAdapter/switches/StepSequencer.cpp processing/concreteAdapter/StepSequencer.cpp)
corvane_source_name(processing/concreteAdapter/switches/Switch.cpp processing/concreteAdapter/Switch.cpp)
corvane_source_name(processing/concreteAdapter/switches/SyncTranslator.cpp processing/concreteAdapter/SyncTranslator.cpp)
corvane_source_name(processing/graph/Graph.cpp processing/Graph.cpp)
corvane_source_name(processing/model/ModelController.cpp processing/ModelController.cpp)
corvane_source_name(processing/model/ModelFactory.cpp processing/ModelFactory.cpp)
corvane_source_name(processing/model/ModelObject.cpp processing/ModelObject.cpp)
corvane_source_name(processing/model/NodeAdapter.cpp processing/NodeAdapter.cpp)
corvane_source_name(processing/model/NodeConnection.cpp processing/NodeConnection.cpp)
corvane_source_name(processing/model/ParameterAdapter.cpp processing/ParameterAdapter.cpp)
corvane_source_name(processing/model/ParameterConnection.cpp processing/ParameterConnection.cpp)
corvane_source_name(processing/model/ProcessorAdapter.cpp processing/ProcessorAdapter.cpp)
corvane_source_name(processing/node/MidiEventProcessor.cpp processing/MidiEventProcessor.cpp)
corvane_source_name(processing/node/ProcessAdapter.cpp processing/ProcessAdapter.cpp)
corvane_source_name(processing/node/ProcessorNode.cpp processing/ProcessorNode.cpp)
corvane_source_name(processing/pluginTypes/legacy/Plugin.cpp processing/legacy/Plugin.cpp)
corvane_source_name(processing/pluginTypes/legacy/VSTPlugin2x.cpp processing/legacy/VSTPlugin2x.cpp)
corvane_source_name(processing/pluginTypes/script/LuaImpl.cpp processing/pluginTypes/LuaImpl.cpp)
corvane_source_name(processing/pluginTypes/script/ScriptLog.cpp processing/pluginTypes/ScriptLog.cpp)
corvane_source_name(scripts/view/LuaKelListWindow.cpp scripts/LuaKelListWindow.cpp)
corvane_source_name(scripts/view/LuaKelObject.cpp scripts/LuaKelObject.cpp)
corvane_source_name(scripts/view/LuaKelView.cpp scripts/LuaKelView.cpp)
corvane_source_name(scripts/view/LuaKelWindow.cpp scripts/LuaKelWindow.cpp)
