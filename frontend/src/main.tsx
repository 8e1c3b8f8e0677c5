import { createRoot } from 'react-dom/client';

import { getEventHub, getTransport, installApi, installLinkHandler } from './bridge';
import { App } from './shell/App';
import { prepareStart } from './shell/startup';
import './themes/base.css';

// Subscriptions go out before anything renders; rendering does not wait for them.
void getEventHub().start();
installApi();
installLinkHandler(getTransport());

void prepareStart().then((initialLanguage) => {
  createRoot(document.getElementById('root')!).render(<App initialLanguage={initialLanguage} />);
});
