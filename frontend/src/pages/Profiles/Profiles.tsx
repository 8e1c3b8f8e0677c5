import { PageNotBuilt } from '../PageNotBuilt';
import type { PageProps } from '../types';

export default function ProfilesPage(_props: PageProps) {
  return <PageNotBuilt titleKey="navigation.profiles" />;
}
