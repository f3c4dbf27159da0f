-- width.lua: stereo width through mid and side. width 1 keeps the input, 0 gives mono (left = right),
-- above 1 widens.
gpConfig = {
    type = "kel_lua_plugin",
    name = "width",
    author = "Corvane",
    info = "Stereo width by mid and side: 0 mono, 1 unchanged, 2 twice as wide.",
    numInChannels = 2,
    numOutChannels = 2,
}

gpParameterSetup = { width = 1 }

function lcProcess(count)
    local width = gpParameterSetup.width
    local left = kel.plug:getChannel(1)
    local right = kel.plug:getChannel(2)
    for i = 1, count do
        local mid = (left[i] + right[i]) * 0.5
        local side = (left[i] - right[i]) * 0.5 * width
        left[i] = mid + side
        right[i] = mid - side
    end
    kel.plug:setChannel(1, left)
    kel.plug:setChannel(2, right)
end
