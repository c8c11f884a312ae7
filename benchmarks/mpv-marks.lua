-- Tells the bench when mpv shows things, one word a line on the standard output, which the bench stamps
-- as it reads them: "first" at the clip's first picture. With the script option bench-seek=yes it then
-- plays a second, pauses, and five times seeks a second later ("seek", then "seeked" at the new picture) and
-- plays on a second after that ("resume", then "resumed" at the next picture), and quits.
local options = { seek = false }
require("mp.options").read_options(options, "bench")

local function say(what)
    io.stdout:write(what .. "\n")
    io.stdout:flush()
end

local targets = { 5, 2, 7, 3, 6 }
local round = 0
local restarts = 0
local resuming = false

local function pause_then_seek()
    mp.set_property_bool("pause", true)
    mp.add_timeout(1, function()
        round = round + 1
        say("seek")
        mp.commandv("seek", tostring(targets[round]), "absolute")
    end)
end

mp.register_event("playback-restart", function()
    restarts = restarts + 1
    if restarts == 1 then
        say("first")
        if options.seek then
            mp.add_timeout(1, pause_then_seek)
        end
    elseif options.seek then
        say("seeked")
        mp.add_timeout(1, function()
            say("resume")
            resuming = true
            mp.set_property_bool("pause", false)
        end)
    end
end)

mp.observe_property("time-pos", "number", function()
    if not resuming then
        return
    end
    resuming = false
    say("resumed")
    if round < #targets then
        mp.add_timeout(1, pause_then_seek)
    else
        mp.add_timeout(1, function() mp.command("quit") end)
    end
end)
